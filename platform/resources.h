// resources.h: where the game's files are: the executable's folder (looked up
// once for the whole program) and resource paths under it. Used by the font
// chain, the icon loader, the guide's document and the session log's default
// folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder of the running executable, else the current directory when the
// system cannot tell; ends without a separator. Looked up on the first call.
const std::string& executable_folder();

// The base directory of resources: the executable's folder (where "assets"
// lies), whatever the current directory is. Ends without a separator. Tests
// may point it elsewhere with set_resource_base_override.
std::string get_resource_base();
void set_resource_base_override(std::optional<std::string> base);
std::string get_resource_path(std::string_view relative_path);
