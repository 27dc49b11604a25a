// The class of the base form as the host reaches it: the host does not link the module, so it
// makes its plain TUserForm objects through this export.
#include "frame/ModuleExports.h"
#include "frame/Userforms.h"

extern "C" TUserForm* NewUserForm(TComponent* Owner) { return Create<TUserForm>(Owner); }
