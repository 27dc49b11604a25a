/*
 * Builds a host and main form for one maintenance run.
 */
#include "Headless.h"

#include "Host.h"
#include "MainForm.h"
#include "Paths.h"
#include "vcl/Application.h"

namespace zelhost {

void MaintainTablesHeadless(HostDatabase& db) {
  Module module;
  HostOptions options;
  Host host(db, options);
  host.SetModule(&module);
  HostMainForm* form = InstallMainForm(host);
  AnsiString error;
  bool done = host.MaintainModuleTables(error);
  // The form is detached before it is deleted, and the error is thrown only after both.
  Application->SetMainForm(nullptr);
  delete form;
  if (!done) throw Exception(error);
}

}  // namespace zelhost
