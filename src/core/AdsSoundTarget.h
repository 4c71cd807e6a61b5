#pragma once
// What a full-screen advertisement asks of the sound: silence while it plays, the player's volumes
// after. The sound manager answers it; the ads manager, a service beside it, finds it through this.
namespace Korvel {

class AdsSoundTarget {
public:
    virtual void OnAdsStartSound() = 0;
    virtual void OnAdsEndSound() = 0;

protected:
    ~AdsSoundTarget() = default;
};

} // namespace Korvel
