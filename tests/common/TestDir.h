#pragma once
// A fresh, empty folder for the running test. ctest runs every test as its own
// process, in parallel, so a folder shared by the tests of one fixture would be
// emptied by one test while another still uses it: the folder is named after
// the test as well.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::filesystem::path FreshTestDir(const std::string& tag)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = tag;
    if (info)
        name += std::string("_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const auto dir = std::filesystem::path(VELTANO_TEST_TMP) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
