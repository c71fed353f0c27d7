// The HTTP session: GET requests over one kept-alive connection to port 80 of the resolved server.
#pragma once

#include "protocols/network_client.h"

constexpr uint16_t HttpPort = 80;

EFI_STATUS HTTP_Locate_Handles(VELK_HTTP_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
EFI_STATUS HTTP_Text_To_Ip(const char16_t* text, EFI_IPv4_ADDRESS* address);
EFI_STATUS HTTP_Init(VELK_HTTP_PROTOCOL*, HTTP_DATA** session, const EFI_IPv4_ADDRESS* stationAddress,
                     const EFI_IPv4_ADDRESS* subnetMask);
EFI_STATUS HTTP_Connect(VELK_HTTP_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, HTTP_DATA* session);
EFI_STATUS HTTP_Disconnect(VELK_HTTP_PROTOCOL*, HTTP_DATA* session);

// Hands the GET of one path to TCP, on a new connection when the last one was dropped. HttpFailure when the path or
// host cannot be sent or no connection is open; otherwise the transmit's status, so that a connection that the
// server has closed can be told apart.
EFI_STATUS HTTP_GET(HTTP_DATA& session, const char* host, const char* path);

// GET of one path: a new pool buffer with the body and a zero after it. A connection that the server closed before
// it answered is opened again once; after a failed response it is dropped, and the next request opens a new one.
EFI_STATUS HTTP_Fetch(HTTP_DATA& session, const char* host, const char* path, uint8_t*& body, size_t& size);

// Frees everything the session holds, and the session.
void HTTP_Free(HTTP_DATA* session);
