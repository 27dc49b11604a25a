#pragma once
// The voucher list for the host: the vouchers of one year and a range of its months, every line
// posted or not, as an XML document that the other programs of the suite read.
//
//   <?xml version="1.0" encoding="GB2312"?>
//   <RootElement>
//     <Voucher Id="1">                                    running number in the document
//       <Year/> <Month/> <Day/> <Code/> <Number/> <Excerpta/>
//       <Records>
//         <Rows RecNo="1">                                the line's stored number
//           <Item>1001.01..USD</Item>                     posting code (see below)
//           <Symbol>1</Symbol>                            1 credit, 0 debit
//           <Quantity>12.5</Quantity>                     ledger kinds 2 and 6 only, when not 0
//           <Amount>100</Amount>                          sign turned on a credit line
//         </Rows> ...
//
// The format is fixed, because peers read it: the posting code carries the sub-item only for
// accounts with sub-items, the section only for accounts with sub-items and sections, the currency
// only for ledger kind 2; numbers are the shortest decimal text with ".". A failure leaves the
// document with no document element at all (an empty period gives an empty RootElement), and its
// reason goes to the host's OnShowError.
class TStrings;
class TUserForm;
class TXMLDocument;

extern "C" {

// Clears `document` and writes the list into it, left active. `accounts` (may be empty) narrows the
// export to lines of these posting codes: an account code alone takes the account's lines whatever
// their sub-item, section or currency; entries without an account part are ignored.
void GetVoucherDataList(TUserForm* host, TXMLDocument* document, int year, int firstMonth, int lastMonth,
                        TStrings* accounts);

typedef void (*TGetVoucherDataListFunc)(TUserForm*, TXMLDocument*, int, int, int, TStrings*);
}
