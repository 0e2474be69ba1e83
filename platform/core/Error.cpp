/*
 * Turns an error into text such as "core.fileReplacement (17): File exists".
 */
#include "platform/core/Error.h"

namespace core {

QString Error::toString() const {
    return QStringLiteral("%1 (%2): %3").arg(domain).arg(code).arg(message);
}

}  // namespace core
