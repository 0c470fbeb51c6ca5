#pragma once
// A lower library that reaches up: the include the check must find.
#include "High/High.h"
