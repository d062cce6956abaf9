// What SQLite reported, in the program's language: the failures a user meets (another program
// holds the file, it is no database, it is damaged, the disk is full or failing) in Chinese
// words; any other with SQLite's own text, which may be a trigger's message from the file.
#pragma once

#include <string>
#include <string_view>

std::string sqliteFailureInWords(int resultCode, std::string_view sqliteMessage);
