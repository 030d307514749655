// What a person can do about a run-time error stop: one line in plain words for each
// error number the programs can stop with, said after the "Runtime error NNN at PLACE"
// report (which stays exactly as a PC prints it).
#pragma once
#include <string_view>

namespace frontend {

// Empty for numbers that have no advice (0, or one the services never hand out).
std::string_view StopAdvice(int code);

}  // namespace frontend
