-- POSTs or PUTs a fixed body to the URL given; BENCH_* variables shape the request.
wrk.method = os.getenv("BENCH_METHOD") or "POST"
local file = os.getenv("BENCH_BODY_FILE")
if file then
  local f = assert(io.open(file, "rb"))
  wrk.body = f:read("*a")
  f:close()
end
for name, value in string.gmatch(os.getenv("BENCH_HEADERS") or "", "([^:|]+):%s*([^|]+)") do
  wrk.headers[name] = value
end
