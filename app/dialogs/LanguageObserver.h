// LanguageObserver — runs a dialog's text set-up each time "NotificationLangrageChange" is posted, from
// `observe` until it is destroyed. A member of the dialog it serves: members go before the dialog's
// widgets, so the callback never meets a half-destroyed dialog. Main thread only.
//
//   languageObserver_.observe([this] { setTexts(); });
#pragma once

#include "platform/core/NotificationCenter.h"

#include <functional>

class LanguageObserver {
  public:
    LanguageObserver() = default;
    ~LanguageObserver();
    LanguageObserver(const LanguageObserver&) = delete;
    LanguageObserver& operator=(const LanguageObserver&) = delete;

    // Replaces the callback of any earlier call.
    void observe(std::function<void()> languageChanged);

  private:
    core::NotificationCenter::ObserverToken token_ = 0;
};
