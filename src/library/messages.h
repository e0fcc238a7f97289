// The message panel functions (Msg_Add, Msg_Change, Msg_Delete, Msg_Clear, their _Debug forms and
// Msg_Count): they work on the host's message lines, never on a window.
#pragma once

namespace ormivex {

class FunctionTable;

void registerMessageFunctions(FunctionTable& table);

} // namespace ormivex
