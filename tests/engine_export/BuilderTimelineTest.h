// Base of the cases that export the builder's own timeline: the builder starts and ends each case empty,
// with a virtual clock and a folder for the exported files.
#pragma once

#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace exporttest {

class BuilderTimelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        builder().clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        builder().clear();
        driveFor(scope.clock, 0.5);
    }
    static ZQAVBuilder& builder() { return ZQAVBuilder::sharedInstance(); }

    ClockScope scope;
    QTemporaryDir dir;
};

}  // namespace exporttest
