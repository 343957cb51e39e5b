#pragma once

#include "vcl/Form.h"

#include <memory>

class QObject;
class SessionEndWatcher;

// The application object: runs the message loop and owns the forms.
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    String ClassName() const override { return "TApplication"; }

    // Prepares the loop: the desktop session ending (SIGTERM, SIGHUP, SIGINT) ends it like a close.
    void Initialize();

    // Whether the main form itself stands in the taskbar. On this desktop every top-level window
    // has its own entry, so the main form always does.
    bool MainFormOnTaskBar { false };

    // Creates a form owned by the application and completes its construction; the first form
    // created becomes the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& reference)
    {
        std::unique_ptr<TFormClass> form(new TFormClass(this));
        reference = form.get();
        try {
            form->AfterConstruction();
        } catch (...) {
            reference = nullptr;
            throw;
        }
        if (!m_mainForm) {
            m_mainForm = form.get();
            // Closing the main form ends the message loop.
            form->OnClosed = [this] { Terminate(); };
        }
        form.release();
    }

    TForm* MainForm() const { return m_mainForm; }

    // Shows the main form and dispatches messages until it is closed or Terminate is called.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // The executable's file name, without folder and without everything from its first ".", with
    // every character after the first in lower case.
    const String& Title() const { return m_title; }
    void SetTitle(const String& title) { m_title = title; }

    // Reports the error being handled (call it inside a catch block) and returns.
    void HandleException(TObject* Sender);
    // The standard error box: the message with a full stop, an error icon and an OK button.
    void ShowException(const String& message);

protected:
    void ComponentRemoved(TComponent* component) override;

private:
    TForm* m_mainForm { nullptr };
    String m_title;
    bool m_terminated { false };
    bool m_showingException { false };
    // What waits for a paint to finish before it is shown; dropped with the application.
    std::unique_ptr<QObject> m_afterPaint;
    std::unique_ptr<SessionEndWatcher> m_sessionEnd;
};

// The one application object, from the start of the component library to its end.
extern TApplication* Application;
