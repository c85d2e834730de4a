#pragma once
#include "app_entry.h"
