#pragma once

// Stands in for the service client until the client library is in place: the session holds it
// by value and hands it to its list models, which only keep the reference. The client's
// DataHelper replaces this file.
class DataHelper
{};
