// The one export request of the process.
#include "app/project/ZQAVExportTools.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportParameterTest, OneRecordKeepsItsFieldsBetweenExports) {
    ZQAVExportTools& tools = ZQAVExportTools::tools();
    EXPECT_EQ(&tools, &ZQAVExportTools::tools());
    const auto parameter = tools.parameter();
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter, tools.parameter());

    // nothing is set before the first export
    EXPECT_TRUE(parameter->fileName().isNull());
    EXPECT_TRUE(parameter->outputPath().isNull());
    EXPECT_TRUE(parameter->format().isNull());
    EXPECT_TRUE(parameter->solution().isNull());
    EXPECT_TRUE(parameter->formatDevice().isNull());

    // an export for a device leaves the container as it was: none yet
    parameter->setFileName("trip");
    parameter->setOutputPath("/out");
    parameter->setSolution("1280x720");
    parameter->setFormatDevice("iPhone");
    EXPECT_TRUE(tools.parameter()->format().isNull());

    // a later plain export overwrites only what its dialog sets
    tools.parameter()->setFormat("MOV");
    tools.parameter()->setFileName("trip2");
    EXPECT_EQ(tools.parameter()->formatDevice(), "iPhone");
    EXPECT_EQ(tools.parameter()->solution(), "1280x720");
    EXPECT_EQ(tools.parameter()->outputPath(), "/out");
    EXPECT_EQ(tools.parameter()->format(), "MOV");
    EXPECT_EQ(tools.parameter()->fileName(), "trip2");
}

}  // namespace
