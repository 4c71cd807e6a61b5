#pragma once
// The one screen a service draws on, attached by the interface layer (which the services may not
// include). An attachment is a subscription: it ends itself when it goes out of scope, and outlives
// the service harmlessly.
#include <memory>

namespace Korvel {

template <class View> class ViewSlot {
public:
    class Attachment {
    public:
        Attachment() = default;
        Attachment(Attachment&&) noexcept = default;
        Attachment& operator=(Attachment&& o) noexcept {
            if (this != &o) {
                Detach();
                slot_ = std::move(o.slot_);
                view_ = o.view_;
            }
            return *this;
        }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        ~Attachment() { Detach(); }

        void Detach() {
            // A newer attachment that replaced this one is left alone.
            if (auto slot = slot_.lock(); slot && *slot == view_) *slot = nullptr;
            slot_.reset();
        }
        bool IsAttached() const {
            auto slot = slot_.lock();
            return slot && *slot == view_;
        }

    private:
        friend class ViewSlot;
        Attachment(std::weak_ptr<View*> slot, View* view) : slot_(std::move(slot)), view_(view) {}
        std::weak_ptr<View*> slot_;
        View* view_ = nullptr;
    };

    [[nodiscard]] Attachment Attach(View& view) {
        *slot_ = &view;
        return Attachment(slot_, &view);
    }
    View* Get() const { return *slot_; }

private:
    std::shared_ptr<View*> slot_ = std::make_shared<View*>(nullptr);
};

} // namespace Korvel
