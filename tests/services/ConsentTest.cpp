/*
 * Takes the consent step down its different roads and checks that advertising starts only when the
 * step ends with permission. The manager runs on the house consent service, whose form is answered
 * by AnsweringFormView inside the show call, so the outcome can be read straight after
 * UpdateConsentInfo. The answer is kept in the preferences, which links one start with the next.
 */
#include "ServicesFixture.h"

using Korvel::ConsentDecision;

namespace {

class ConsentTest : public ServicesTest {
protected:
    // Builds the manager with a service of the given settings. A non-empty updateError makes the
    // update fail with that text. The raw pointer in house is taken before the service is moved
    // into the manager, because the local unique_ptr is empty afterwards.
    Korvel::GDPRManager& MakeConsent(bool formRequired, const std::string& updateError = "") {
        consent = &engine::GameObject::Create("Consent").AddComponent<Korvel::GDPRManager>();
        Korvel::HouseConsentSettings settings;
        settings.formRequired = formRequired;
        settings.updateError = updateError;
        auto service = std::make_unique<Korvel::HouseConsentService>(settings);
        house = service.get();
        consent->SetService(std::move(service));
        form = house->AttachView(formView);
        return *consent;
    }
    Korvel::GDPRManager* consent = nullptr;
    Korvel::HouseConsentService* house = nullptr;
    AnsweringFormView formView;
    // Holds the form view on the service; Detach takes the screen away. Declared after formView,
    // so it is destroyed before it.
    Korvel::ViewSlot<Korvel::ConsentFormView>::Attachment form;
};

TEST_F(ConsentTest, TheRoadsOfTheConsentStep) {
    struct Case {
        const char* name;
        bool formRequired;
        std::string updateError;
        ConsentDecision answer;
        // ended means that the step finished with permission. It is true for a declined form but
        // false for one closed unanswered.
        bool formShown, ended;
        ConsentDecision stored;
        // Null means that no error at all may be logged.
        const char* errorLine;
    } cases[] = {
        {"no form needed", false, "", ConsentDecision::Accepted, false, true, ConsentDecision::Unknown,
         nullptr},
        {"form accepted", true, "", ConsentDecision::Accepted, true, true, ConsentDecision::Accepted,
         nullptr},
        // House advertisements use no personal data, so a refusal keeps them.
        {"form declined", true, "", ConsentDecision::Declined, true, true, ConsentDecision::Declined,
         nullptr},
        {"form closed unanswered", true, "", ConsentDecision::Unknown, true, false, ConsentDecision::Unknown,
         nullptr},
        {"update failing", true, "offline", ConsentDecision::Accepted, false, false, ConsentDecision::Unknown,
         "Consent Update Failed Cause : offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored answer spares the next start the form: without this, the acceptance of the
        // second case would keep the form from showing in the third. The log is emptied because
        // errors are counted per case.
        engine::Preferences::Instance().DeleteAll();
        log->Clear();
        // The advertising manager has to exist when the step ends. The test does not call
        // StartAdsInit; the consent step brings advertising up.
        MakeAds();
        MakeConsent(c.formRequired, c.updateError);
        formView.answer = c.answer;
        formView.shown.clear();
        consent->UpdateConsentInfo();
        // Start-up has no delay and a load takes 0.1 s, so 0.3 s is enough for the rewarded
        // advertisement.
        Seconds(0.3);
        EXPECT_EQ(!formView.shown.empty(), c.formShown);
        EXPECT_EQ(consent->IsEndGDPR(), c.ended);
        // Advertising starts exactly when the step ends with permission.
        EXPECT_EQ(ads->IsInit(), c.ended);
        EXPECT_EQ(ads->IsRewardAdLoaded(), c.ended);
        EXPECT_EQ(house->Decision(), c.stored);
        int errors = 0;
        // Counts errors of every text, so an unexpected one fails the case too.
        for (const auto& line : log->Lines())
            errors += line.level == engine::LogLevel::Error;
        EXPECT_EQ(errors, c.errorLine ? 1 : 0);
        if (c.errorLine) {
            EXPECT_EQ(Lines(c.errorLine, engine::LogLevel::Error), 1);
        }
        // Both managers go, so the next case does not find two of either.
        engine::Destroy(&ads->gameObject());
        engine::Destroy(&consent->gameObject());
        Seconds(0.05);
    }
}

TEST_F(ConsentTest, AnAnswerIsKeptForTheNextStartAndChangedFromThePrivacyOptions) {
    MakeAds();
    MakeConsent(true);
    EXPECT_FALSE(consent->CanOpenPrivacyOptionForm()); // nothing known before the update
    consent->UpdateConsentInfo();
    ASSERT_TRUE(consent->IsEndGDPR());
    EXPECT_TRUE(consent->CanOpenPrivacyOptionForm());

    // The first form was accepted by default; the privacy options show a form again although an
    // answer exists, and the new answer replaces the old.
    formView.answer = ConsentDecision::Declined;
    consent->OpenPrivacyOptionForm();
    EXPECT_EQ(formView.shown.back(), Korvel::ConsentFormKind::PrivacyOptions);
    EXPECT_EQ(house->Decision(), ConsentDecision::Declined);

    // The next start knows the answer: ads may be requested before the update, and no form is asked.
    Korvel::HouseConsentSettings settings;
    // A second service on the same preferences plays the part of the next start. The stored
    // refusal still permits the house advertisements.
    Korvel::HouseConsentService next(settings);
    EXPECT_TRUE(next.CanRequestAds());
    formView.shown.clear();
    next.Update({});
    bool dismissed = false;
    // dismissed becomes true only if the callback is run without an error.
    next.LoadAndShowConsentFormIfRequired([&](std::optional<Korvel::FormError> e) { dismissed = !e; });
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(formView.shown.empty());
}

TEST_F(ConsentTest, AFormWithNoScreenToShowOnEndsTheStepWithoutPermission) {
    MakeAds();
    MakeConsent(true);
    // The view is removed before the update, so the form is required but has nowhere to appear;
    // this is logged as information, not as an error.
    form.Detach();
    consent->UpdateConsentInfo();
    EXPECT_FALSE(consent->IsEndGDPR());
    EXPECT_EQ(Lines("Can not show Consent Form Cause : ", engine::LogLevel::Info), 1);
}

} // namespace
