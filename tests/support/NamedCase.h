#pragma once
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// A case of a parametrised test that carries its own name. The name ends the test's name and is
// what the test lists as its parameter (a case without a printer is listed as raw bytes, which
// change from build to build and end up in the names the test runner shows).
struct NamedCase
{
    const char* name;
};

inline std::ostream& operator<<(std::ostream& os, const NamedCase& c)
{
    return os << c.name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for named cases.
struct CaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};
