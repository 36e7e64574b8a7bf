// The version-2 panel on a host form.
#include "Common/QORPDFCtl/tests/PanelFixture.h"
