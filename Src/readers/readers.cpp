// The 3DS and DXF readers live in 3ds/ and dxf/; this unit keeps the library
// well formed while one of them is absent.
