#include "vcl/Application.h"

#include "Dispatch.h"
#include "SessionEndWatcher.h"

#include "rtl/ProgramPath.h"
#include "rtl/Translation.h"
#include "windows/MessageBox.h"

#include <QApplication>
#include <QObject>

#include <cstdio>

TApplication* Application = nullptr;

namespace {

String TitleFromExecutable(const String& path)
{
    const QString title = QString::fromStdString(ExtractFileBaseName(path));
    if (title.isEmpty())
        return {};
    const int firstLength = title.at(0).isHighSurrogate() ? 2 : 1;
    return (title.left(firstLength) + title.mid(firstLength).toLower()).toStdString();
}

String CurrentErrorMessage()
{
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return Tr("Application", "An unknown error occurred");
    }
}

} // namespace

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner)
    , m_title(TitleFromExecutable(ParamStr0()))
    , m_afterPaint(std::make_unique<QObject>())
{
}

TApplication::~TApplication()
{
    DestroyComponents();
}

void TApplication::Initialize()
{
    // The loop ends with the main form, not with whichever window happens to close last.
    QApplication::setQuitOnLastWindowClosed(false);
    m_terminated = false;
    // The old watcher goes first: it puts back the signal handlers it found.
    m_sessionEnd.reset();
    m_sessionEnd = std::make_unique<SessionEndWatcher>([this] { Terminate(); });
}

void TApplication::Run()
{
    if (!m_mainForm || m_terminated)
        return;
    m_mainForm->Show();
    if (!m_terminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::quit();
}

void TApplication::HandleException(TObject*)
{
    if (std::current_exception())
        ShowException(CurrentErrorMessage());
}

void TApplication::ShowException(const String& message)
{
    String text = message;
    if (!text.empty() && text.back() != '.')
        text += '.';
    // One box at a time. An error that repeats on every paint or every move would otherwise pile
    // up boxes without end, each over the last; while the user has one to answer, the next is
    // written to standard error instead.
    if (m_showingException) {
        std::fprintf(stderr, "%s: %s\n", m_title.c_str(), text.c_str());
        return;
    }
    if (PaintInProgress::Any()) {
        QMetaObject::invokeMethod(m_afterPaint.get(), [this, text] { ShowException(text); }, Qt::QueuedConnection);
        return;
    }
    m_showingException = true;
    MessageBox(m_mainForm ? m_mainForm->Handle() : nullptr, text, m_title, MB_OK | MB_ICONERROR);
    m_showingException = false;
}

void TApplication::ComponentRemoved(TComponent* component)
{
    if (component == m_mainForm)
        m_mainForm = nullptr;
}

void DispatchSafely(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException(nullptr);
        else
            std::fprintf(stderr, "%s\n", CurrentErrorMessage().c_str());
    }
}
