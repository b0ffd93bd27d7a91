// One operation line of the UPDATE script: what to do and its arguments.
#pragma once

#include <cstdint>

#include "text/DbcsString.h"

// Kinds the run dispatches on. OP_NONE is the kind of a default-made
// operation (the default element of every operation list); the run passes
// over it like any other unknown kind.
constexpr int32_t OP_NONE = -1;
constexpr int32_t OP_RM = 0;
constexpr int32_t OP_MKDIR = 1;
constexpr int32_t OP_CP = 2;
constexpr int32_t OP_SHORTCUT = 3;

struct UpdateOperation {
    int32_t m_kind = OP_NONE;
    // Argument k of the script line sits in m_args[k - 1]; unused slots are
    // empty. The fourth slot is never filled.
    CDbcsString m_args[4];
};
