#pragma once
// The user identifier that the game's analytics imports from "__Internal": "OLD" where the
// system has no advertising-identifier service, "" when the user turned advertising tracking
// off, the advertising identifier's text otherwise. The result is a new copy made with malloc,
// which the runtime's string marshaller frees; null only when the text could not be copied.
extern "C" char* GetUserID();
