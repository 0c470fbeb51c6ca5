#pragma once
// Shader assets from shader text files: a Shader's "m_Script" may be {"file": "NAME.shader"},
// a path below the folder of the JSON source; the text goes into "m_Script" and is parsed as the
// player will parse it, for both API versions, so that a text with errors fails the build with
// the shader's own messages.
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

// False with a message when the file cannot be used; fields without a file reference stay.
bool ReadShaderSourceFile(Json& fields, const std::string& sourceFolder, std::string& error);
// False with the parser's messages, one per line.
bool CheckShaderText(const std::string& text, std::string& messages);
// The name a shader text gives itself and the names of the other shaders it refers to, in the
// order the player's build looks them up: the UsePass shaders, the fallback, the named
// dependencies. False when the text does not parse.
bool ReadShaderTextReferences(const std::string& text, std::string& shaderName,
                              std::vector<std::string>& references);
