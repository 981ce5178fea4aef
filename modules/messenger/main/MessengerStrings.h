#pragma once
// The messenger module's own string table: messages and file-dialog filters, taken when the
// resource bundle lacks a string.
namespace messenger {

extern const char* const kMessengerStrings;

}  // namespace messenger
