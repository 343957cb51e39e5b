/*
 * Keeps the tree of ownership: a component joins its owner's list when it is made, leaves it when
 * it is destroyed, and takes the components it owns with it.
 */
#include "vcl/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::SetName(const String& name)
{
    m_name = name;
}

// Searches direct components only; an empty name matches none, so unnamed components are not
// found.
TComponent* TComponent::FindComponent(const String& name) const
{
    for (TComponent* component : m_components)
        if (!name.empty() && component->Name() == name)
            return component;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Each deleted component takes itself off the list through RemoveComponent, which is what ends
    // this loop.
    while (!m_components.empty())
        delete m_components.back();
}

bool TComponent::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext&)
{
    if (name == "Name") {
        SetName(value.AsString());
        return true;
    }
    return false;
}

void TComponent::InsertComponent(TComponent* component)
{
    component->m_owner = this;
    m_components.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    component->m_owner = nullptr;
    m_components.erase(std::remove(m_components.begin(), m_components.end(), component), m_components.end());
    // When this comes from ~TComponent, the component's derived parts are already gone: use the
    // pointer only to compare.
    ComponentRemoved(component);
}
