// The simulator's command line from a list of arguments, as tests write them (the program name is
// put in front).
#pragma once

#include <string>
#include <vector>

#include "sim/program/options.h"

namespace tlq::test {

inline bool parse_sim_command_line(std::vector<std::string> args, sim::SimOptions& options,
                                   std::string& error) {
    std::vector<char*> argv = {const_cast<char*>("tlq-sim")};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    return sim::parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

} // namespace tlq::test
