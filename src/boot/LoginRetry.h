#pragma once
// How long the login waits for one answer and how it tries again: each step gets a few tries, with
// a pause before each new one that doubles, so a short outage is ridden out and a long one ends in
// offline play instead of an endless wait.
namespace Korvel {

struct LoginRetry {
    int maxTries = 3;
    // Real time one try of a network step waits for its answer.
    double answerSeconds = 8;
    // Real time the consent service may take to answer while no form is on screen.
    double consentAnswerSeconds = 3;
    // Real time the login waits while the consent form is up; after it the form stays for the
    // player to answer, and the login goes on.
    double consentFormSeconds = 60;
    double firstDelaySeconds = 2;
    double maxDelaySeconds = 16;

    // The pause before try number `tryNumber` (2 for the first retry).
    double DelayBefore(int tryNumber) const {
        double delay = firstDelaySeconds;
        for (int n = 2; n < tryNumber && delay < maxDelaySeconds; ++n)
            delay *= 2;
        return delay < maxDelaySeconds ? delay : maxDelaySeconds;
    }
};

} // namespace Korvel
