/*
 * Keeps at most one registration with the default notification centre and removes it on
 * destruction; a token of 0 means none.
 */
#include "app/dialogs/LanguageObserver.h"

#include "app/project/ZQNotificationNames.h"

LanguageObserver::~LanguageObserver() {
    if (token_ != 0) core::NotificationCenter::defaultCenter().removeObserver(token_);
}

void LanguageObserver::observe(std::function<void()> languageChanged) {
    auto& centre = core::NotificationCenter::defaultCenter();
    // Without this the replaced callback would keep running too.
    if (token_ != 0) centre.removeObserver(token_);
    token_ = centre.addObserver(
        AppNotification::NotificationLangrageChange,
        [languageChanged = std::move(languageChanged)](const core::Notification&) { languageChanged(); });
}
