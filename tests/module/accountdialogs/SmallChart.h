#pragma once
// The small chart of the master-data tests, in account set 1 of a test host whose tables exist:
//
//   10    货币资金     class
//   1001  现金         ledger 0, sub-items 01 人民币户, 02 备用金 (two posting sub-items)
//   1002  银行存款     ledger 1, sub-items 01 [工商银行] (class) with 0101 东城支行, sections 01 北京
//   1003  外币存款     ledger 2, sub-items 01 中国银行, 02 建设银行, sections 01 北京, 02 上海
//   11    应收款项     class
//   1101  应收票据     ledger 0, neither sub-items nor sections
//   12    存货         class
//   1201  原材料       ledger 3, sub-items 01 钢材 (unit 吨), 02 木材 (unit 立方)
//
// Currencies RMB 人民币 (home) and USD 美元, with USD rates 6.8346 from 2008/12 and 6.8359 from
// 2009/3. Account set 2 holds one account, 1001 其他现金, and the currency HKD 港币 (home).
#include "support/host/TestHost.h"

namespace zeltest {

// Creates the module's tables through the host (TableMaintenance) and fills the chart.
void LoadSmallChart(TestHost& host);

// An open, empty in-memory table owned by `owner` with the fields of an entry grid line: Item,
// ItemName, IsSubSec, Ledger, Sub_Id, SubName, Sec_Id, SecName, Curr_Id, CurrName, ExRate,
// Quantity and RowDone.
TADODataSet* NewLineTable(TComponent* owner);

}  // namespace zeltest
