#pragma once

#include "api/http/friendly_error.h"

namespace velmora {

// A call the client refuses in its present state, before anything is sent
// (age settings while the server has not announced the age policy). Its text
// is for the user as it is.
class StateError : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace velmora
