// The records that the binding hands to JavaScript (order results, fills,
// conditional-order answers, recovery summaries), converted through their
// core descriptions by the record codec.
//
// Thread rules: JavaScript thread only.
#pragma once

#include "lib/record_codec.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/session_records.h"
