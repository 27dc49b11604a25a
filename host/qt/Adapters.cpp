/*
 * Fills the component model's adapter table group by group and empties it again at teardown.
 */
#include "Adapters.h"

#include "vcl/Adapter.h"

namespace zelqt {

void RegisterAdapters() {
  RegisterStandardAdapters();
  RegisterFormAdapters();
  RegisterMenuAdapters();
  RegisterViewAdapters();
}

void UnregisterAdapters() { ClearAdapterFactories(); }

}  // namespace zelqt
