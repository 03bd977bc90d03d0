/*
 * Entry 0 is written out here so that the generated rows start at index 1.
 */
#include "tablebase/catalogue.h"

#include "tablebase/index/members.h"

TableDescriptor tb_catalogue[kTbCatalogueEntries] = {
    {.table_id = 0,
     .table_flags = 0,
     .index_fn = {nullptr, nullptr},
     .signature = "kk",
     .stored_entries = {0, 0}},
#include "tablebase/catalogue_rows.inc"
};
