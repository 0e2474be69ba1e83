/*
 * A function-local static makes concurrent first calls construct it once.
 */
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"

ZQAVEditTools& ZQAVEditTools::instance() {
    static ZQAVEditTools tools;
    return tools;
}
