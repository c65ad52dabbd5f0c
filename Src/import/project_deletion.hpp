// The Delete choice of the project list: after the confirmation, removes
// every marked project's folder from the import folder, and shows how many
// removals failed.
#pragma once

class import_folder_scan;
struct dialog_user_data;

// `data` is the project list's user data; its answer holds the Yes/No of the
// confirmation and then the failure count.
void run_project_deletion(const import_folder_scan& scan, dialog_user_data& data);
