#pragma once

#include "vcl/Component.h"

#include <functional>
#include <map>
#include <optional>

// The fields and event handlers of a form that its stored layout refers to by name.
class TPublished {
public:
    template <class T>
    void Field(const String& name, T*& field)
    {
        m_fields[name] = [&field](TComponent* component) {
            T* typed = dynamic_cast<T*>(component);
            if (typed)
                field = typed;
            return typed != nullptr;
        };
    }

    template <class TForm>
    void Method(const String& name, TForm* form, void (TForm::*handler)(TObject* Sender))
    {
        m_methods[name] = [form, handler](TObject* Sender) { (form->*handler)(Sender); };
    }

    bool HasField(const String& name) const { return m_fields.contains(name); }
    // Stores component in the field of that name; false if its class does not fit the field.
    bool BindField(const String& name, TComponent* component) const { return m_fields.at(name)(component); }
    std::optional<TNotifyEvent> FindMethod(const String& name) const
    {
        const auto found = m_methods.find(name);
        if (found == m_methods.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<String, std::function<bool(TComponent*)>> m_fields;
    std::map<String, TNotifyEvent> m_methods;
};
