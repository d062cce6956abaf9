// A failure as a box shows it: one of the store's in the program's words, any other by its
// own text.
#pragma once

#include <QString>

#include <exception>

QString failureText(const std::exception& failure);
