#pragma once
// The one line that tells the user, once after start, about settings files the program
// could not use: damaged ones it set aside, and ones it could not read and leaves alone.
#include "Platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

// None when every file was fine. Names appear once each, in the order they were read.
std::optional<std::string> settingsFileNotice(const std::vector<FileSystem::FileNote>& notes);

} // namespace qb
