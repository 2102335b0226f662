#pragma once

// The name gtest gives each case of a table: its label, with every
// character that is not a letter or a digit made an underscore.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vls::test {

struct LabelName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};

} // namespace vls::test
