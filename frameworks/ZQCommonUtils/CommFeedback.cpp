/*
 * Turns a feedback request into one INFO line in CommLog and ignores whether it was written.
 */
#include "frameworks/ZQCommonUtils/CommFeedback.h"

#include "frameworks/ZQCommonUtils/CommLog.h"

void CommFeedback::submit() { CommLog::I(QStringLiteral("feedback: no feedback service")); }
