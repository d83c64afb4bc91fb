// zarn_script_driver: runs ZARN-PL files as the golden-file tests do and prints the transcript.
//   zarn_script_driver [--tml | --tdl] [--trace N] [--metamodel FOLDER] FILE... [--event FILE]...
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "model/ScriptDriver.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  zarn::testing::ScriptDriverOptions options;
  std::string error;
  if (!zarn::testing::ParseScriptDriverArguments(arguments, options, error)) {
    std::cerr << "zarn_script_driver: " << error << "\n"
              << "usage: zarn_script_driver [--tml | --tdl] [--trace N] [--metamodel FOLDER]"
                 " FILE... [--event FILE]...\n";
    return 2;
  }
  std::string transcript = zarn::testing::RunScriptDriver(options);
  std::fwrite(transcript.data(), 1, transcript.size(), stdout);
  return 0;
}
