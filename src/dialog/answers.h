// Turning what the user types into coordinates, years and true/false answers.
#pragma once

#include <cstdint>
#include <string_view>

#include "dialog/run_state.h"

// Reads the next console line into answerBuffer: its first 8 columns, blank-padded.
// The end of input ends the run in the I/O error end.
void readAnswer(RunState& state);

// Sets answerFlag to whether any of the 8 characters of answerBuffer is a point, and returns it.
bool answerHasDecimalPoint(RunState& state);

// Converts the first free-form value of answerBuffer into `target`; an empty value leaves it as it was.
// An illegal character ends the run in the I/O error end.
void answerToReal(RunState& state, float& target);

// Reads the next console line as a year in columns 1 to 4. Returns false, storing nothing and
// printing nothing, when the field is not an optional sign followed by digits.
// The end of input ends the run in the I/O error end.
bool readYear(RunState& state, int32_t& target);

// Reads a true/false answer into answerFlag, passing over empty lines; an empty value keeps the flag.
// The end of input ends the run in the I/O error end.
void readConfirmation(RunState& state);

// The end of input at any console read of the dialogs: the run ends in the I/O error end with
// "Attempt to read past end of file".
[[noreturn]] void endAtEndOfInput();

// The conversions behind the reads, on text already read.

// The first free-form value of `text`, after any repeat counts ("3*"). False for an empty value: a
// comma or slash where a value should start, or nothing but blanks.
bool firstFreeFormValue(std::string_view text, std::string_view& value);

// Converts the text of one real value. False when a character is not allowed where it stands.
bool convertReal(std::string_view text, float& result);

// Converts the (at most 4) columns of a year field; false, leaving `target` alone, when they are not
// an optional sign followed by digits once blanks are removed.
bool convertYearField(std::string_view columns, int32_t& target);
