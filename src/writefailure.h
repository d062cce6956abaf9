// Why a write failed, in the user's words, when the store tells: the file is
// write-protected, another program holds it, the disk is full or failed. The editor shows it
// as a second line under its fixed failure message; empty when the cause is not known.
#pragma once

#include <QString>

#include <exception>

QString writeFailureCause(const std::exception& failure);
