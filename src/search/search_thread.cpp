/*
 * Defines the main search's record in static storage, kept between searches.
 */
#include "search/search_thread.h"

SearchThread mainSearch;
