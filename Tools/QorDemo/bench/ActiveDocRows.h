// The rows the ActiveDoc benches write: row i of the hub's log of active
// documents as the hub server fills it (ActiveDocBench.cpp, ActiveDocWrite.cpp).
#pragma once

#include <string>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/XBase/Table.h"

namespace activedocbench {

constexpr int kRows = 100000;
constexpr int kWrites = 20;

inline void fillRow(xb::Table& t, int i) {
  namespace hub = folvex::hub;
  t.setText(hub::D_DOCNAME, "OC" + std::to_string(i));
  t.setText(hub::D_SUBMITTER, "ZUDRUNNER");
  t.setText(hub::D_WORKFLOW, "WF" + std::to_string(i % 5));
  t.setText(hub::D_MACHINE, "HUBPC");
  t.setNumber(hub::D_SUBMITTED, 46000 + i / 1000.0);
  t.setNumber(hub::D_STATUS, 252);
}

}  // namespace activedocbench
