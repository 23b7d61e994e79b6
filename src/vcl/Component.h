#pragma once

#include "Types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vcl {

// An object with a name that an owner holds: destroying the owner destroys its components, the
// last created first; a component destroyed first leaves its owner.
class TComponent : public TObject {
    VCL_CLASS(TComponent, TObject)

public:
    explicit TComponent(TComponent *owner = nullptr);
    ~TComponent() override;

    TComponent *Owner() const { return m_owner; }
    // The components this one owns, in the order they were created.
    std::span<TComponent *const> Components() const { return m_components; }
    int ComponentCount() const { return int(m_components.size()); }
    // The owned component of that name, if any; names compare exactly.
    TComponent *FindComponent(std::string_view name) const;

    const std::string &Name() const { return m_name; }
    void SetName(std::string_view name) { m_name = name; }

    // Destroys the owned components, the last created first.
    void DestroyComponents();

private:
    TComponent *m_owner = nullptr;
    std::vector<TComponent *> m_components;
    std::string m_name;
};

} // namespace Vcl
