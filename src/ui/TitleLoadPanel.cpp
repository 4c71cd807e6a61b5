/*
 * Hashes the five state names once, at static initialization, so playing a title state is only a
 * bounds check and an array lookup by enum value.
 */
#include "ui/TitleLoadPanel.h"

#include "engine/anim/Animator.h"

namespace Korvel::Tumbra {

const std::array<int32_t, 5> TitleLoadPanel::Anim::Hashes = [] {
    std::array<int32_t, 5> hashes{};
    for (size_t i = 0; i < Names.size(); ++i)
        hashes[i] = engine::Animator::StringToHash(Names[i]);
    return hashes;
}();

void TitleLoadPanel::PlayTitleAnimation(ProgressType progressType) {
    // A negative value turns into a huge size_t here, so the single upper check rejects it too.
    const auto index = static_cast<size_t>(static_cast<int32_t>(progressType));
    if (index >= Anim::Hashes.size()) return;
    if (engine::Animator* anim = Animator()) anim->Play(Anim::Hashes[index]);
}

} // namespace Korvel::Tumbra
