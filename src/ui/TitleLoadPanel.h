#pragma once
// The title and loading curtain. It stays active over the whole game scene; its animation states
// alone move the curtain and the logo in and out as the scene goes from loading to play.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/BasePanel.h"

namespace Korvel::Tumbra {

class TitleLoadPanel : public BasePanel {
    TUMBRA_COMPONENT(TitleLoadPanel)
public:
    enum class ProgressType : int32_t {
        Show = 0,
        LoadingEnd = 1,
        GameStart = 2,
        LoadingIdle = 3,
        Restart = 4
    };

    // The animation state each ProgressType plays, by its value.
    struct Anim {
        static constexpr std::array<const char*, 5> Names{"Show", "LoadingEnd", "GameStart", "LoadingIdle",
                                                          "Restart"};
        static const std::array<int32_t, 5> Hashes;
    };

    TitleLoadPanel() = default;
    TitleLoadPanel(const TitleLoadPanel& o) : BasePanel(o) {}

    void Close(std::function<void()> done = {}) override { BasePanel::Close(std::move(done)); }
    // Switches the curtain's state at once; a value outside the table does nothing.
    void PlayTitleAnimation(ProgressType progressType);
};

} // namespace Korvel::Tumbra
