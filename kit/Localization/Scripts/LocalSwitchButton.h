#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace Tessarin::Localization {

// Base of the buttons that, when clicked, switch the locale to the one NextLocal names.
class LocalSwitchButton : public engine::Component {
protected:
    void Awake() override;
    void OnDestroy() override;
    virtual std::string NextLocal() const = 0;

    // The key of the entry after the first one `matches` accepts (wrapping); "" when none does.
    template <class Entry, class Match>
    static std::string KeyAfter(const std::vector<Entry>& locals, Match matches) {
        for (std::size_t i = 0; i < locals.size(); ++i)
            if (matches(locals[i])) return locals[(i + 1) % locals.size()].key;
        return "";
    }

private:
    void Button_OnClick();
    engine::Ref<engine::Button> button;
    int clickListener = 0;
};

}  // namespace Tessarin::Localization
