#pragma once

#include "vcl/DescriptionContext.h"
#include "vcl/DescriptionValue.h"
#include "vcl/NotifyEvent.h"
#include "vcl/ReadError.h"

#include "rtl/Types.h"

#include <vector>

class TPublished;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual String ClassName() const { return "TObject"; }
};

// A component belongs to its owner, which destroys it together with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    String ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return m_owner; }
    const String& Name() const { return m_name; }
    virtual void SetName(const String& name);

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const { return m_components.at(static_cast<std::size_t>(index)); }
    TComponent* FindComponent(const String& name) const;
    // Destroys every owned component, the last created first.
    void DestroyComponents();

    // Takes one property of a stored layout; false when the class has no property of that name.
    virtual bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context);
    // The fields and handlers that a stored layout may bind by name.
    virtual void DeclarePublished(TPublished&) { }

protected:
    // An owned component is going away; it may be partly destroyed already.
    virtual void ComponentRemoved(TComponent*) { }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* m_owner { nullptr };
    String m_name;
    std::vector<TComponent*> m_components;
};
