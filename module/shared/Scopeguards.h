#pragma once
// Scope guards the screens hold around their walks and readings: each puts back what it changed
// when the block ends, also when a handler or a statement raises.
#include <utility>

#include "ado/ADODB.h"
#include "db/DataSet.h"

// Sets a flag for the life of the object and puts its previous value back.
class TFlagHold {
 public:
  TFlagHold(bool& flag, bool value) : FFlag(flag), FSaved(flag) { flag = value; }
  ~TFlagHold() { FFlag = FSaved; }
  TFlagHold(const TFlagHold&) = delete;
  TFlagHold& operator=(const TFlagHold&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

// Silences a data set's controls for the life of the object.
class TControlsHold {
 public:
  explicit TControlsHold(TDataSet* dataSet) : FDataSet(dataSet) { dataSet->DisableControls(); }
  ~TControlsHold() { FDataSet->EnableControls(); }
  TControlsHold(const TControlsHold&) = delete;
  TControlsHold& operator=(const TControlsHold&) = delete;

 private:
  TDataSet* FDataSet;
};

// Takes a data set's AfterScroll handler away for the life of the object and gives it back: a
// build that appends line after line has no reader for what the handler shows of each one.
class TAfterScrollHold {
 public:
  explicit TAfterScrollHold(TDataSet* dataSet) : FDataSet(dataSet), FSaved(std::move(dataSet->AfterScroll)) {
    dataSet->AfterScroll = nullptr;
  }
  ~TAfterScrollHold() { FDataSet->AfterScroll = std::move(FSaved); }
  TAfterScrollHold(const TAfterScrollHold&) = delete;
  TAfterScrollHold& operator=(const TAfterScrollHold&) = delete;

 private:
  TDataSet* FDataSet;
  TDataSetNotifyEvent FSaved;
};

// Closes a data set (and a connection) when the block ends. A close that fails is swallowed: the
// guard may run while an exception unwinds, and nothing is left to keep of a connection that cannot
// be closed.
class TCloseOnExit {
 public:
  explicit TCloseOnExit(TDataSet* dataSet, TADOConnection* connection = nullptr)
      : FDataSet(dataSet), FConnection(connection) {}
  ~TCloseOnExit() {
    try {
      FDataSet->Close();
      if (FConnection) FConnection->Close();
    } catch (...) {}
  }
  TCloseOnExit(const TCloseOnExit&) = delete;
  TCloseOnExit& operator=(const TCloseOnExit&) = delete;

 private:
  TDataSet* FDataSet;
  TADOConnection* FConnection;
};
